package com.orvik.quorvel.test.plugin;

import com.orvik.quorvel.zab.ZABPlugin;

/** A plug-in of the tests that cannot name itself: its getName throws. */
public final class NamelessPlugin implements ZABPlugin {
  @Override
  public String getName() {
    throw new IllegalStateException("nameless has no name");
  }

  @Override
  public void start() {}

  @Override
  public void stop() {}

  @Override
  public String call(String argument) {
    return "nameless:" + argument;
  }
}
