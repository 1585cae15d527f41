package com.orvik.quorvel.test.plugin;

import com.orvik.quorvel.zab.ZABPlugin;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * A plug-in of the tests: "echo" answers its argument behind "echo:", throws for the
 * argument "fail", never returns for the argument "hang", keeps a thread of its own that is not a daemon, and leaves a file
 * "echo.stopped" in its folder when the client stops it.
 */
public final class EchoPlugin implements ZABPlugin {
  private Thread worker;

  @Override
  public String getName() {
    return "echo";
  }

  @Override
  public void start() {
    worker = new Thread(() -> {
      try {
        Thread.sleep(Long.MAX_VALUE);
      } catch (InterruptedException e) {
        Thread.currentThread().interrupt();
      }
    }, "echo-worker");
    worker.setDaemon(false);
    worker.start();
  }

  @Override
  public void stop() {
    try {
      Files.writeString(Path.of(System.getProperty("com.orvik.quorvel.plugins"), "echo.stopped"), "stopped\n");
    } catch (IOException e) {
      throw new IllegalStateException(e);
    }
  }

  @Override
  public String call(String argument) {
    if (argument.equals("fail")) throw new IllegalStateException("echo refuses to fail quietly");
    if (argument.equals("hang")) {
      for (;;) {
        try {
          Thread.sleep(Long.MAX_VALUE);
        } catch (InterruptedException e) {
          // a call that never returns does not end for that either
        }
      }
    }
    return "echo:" + argument;
  }
}
