package com.orvik.quorvel.test;

import com.orvik.quorvel.Groups;

/** What the test program hands to the group tests, and what they hand back. */
public final class GroupsGiven {
  private GroupsGiven() {}

  /** The groups of one catalog with users, as its administrator and as a plain user see them. */
  public static Groups administrator;
  public static Groups user;
  /** Each group as "ID|name", in the order SQLite reads them by ID. */
  public static String[] rows;
  /** The groups after the administrator's changes (set by the tests). */
  public static String[] after;
}
