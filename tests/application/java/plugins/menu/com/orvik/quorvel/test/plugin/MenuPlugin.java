package com.orvik.quorvel.test.plugin;

import com.orvik.quorvel.ui.Application;
import com.orvik.quorvel.ui.MenuItem;
import com.orvik.quorvel.zab.ZABPlugin;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * A plug-in of the tests: "menu" takes over a command, Open Catalog (38) unless the
 * system property com.orvik.quorvel.test.menuCommand names another. The first choice of
 * it is the plug-in's own (a line in menu.log of its folder); every later one is handed
 * back to the application, which runs it.
 */
public final class MenuPlugin implements ZABPlugin {
  private final AtomicInteger chosen = new AtomicInteger();

  private static void log(String line) {
    try {
      Files.writeString(Path.of(System.getProperty("com.orvik.quorvel.plugins"), "menu.log"), line + "\n",
          StandardCharsets.UTF_8, StandardOpenOption.CREATE, StandardOpenOption.APPEND);
    } catch (IOException e) {
      throw new IllegalStateException(e);
    }
  }

  @Override
  public String getName() {
    return "menu";
  }

  @Override
  public void start() {
    MenuItem item = Application.getInstance().getMenuBar().findMenuItem(Integer.getInteger("com.orvik.quorvel.test.menuCommand", 38));
    item.setAction(() -> {
      int n = chosen.incrementAndGet();
      log("handled " + n);
      if (n > 1) item.defaultActionHandler();
    });
    item.useCustomActionHandler(true);
    log("took " + item.getCommand());
  }
}
