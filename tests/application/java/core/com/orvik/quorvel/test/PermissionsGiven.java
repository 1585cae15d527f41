package com.orvik.quorvel.test;

import com.orvik.quorvel.Catalog;

/** What the test program hands to the permission tests, and what they hand back. */
public final class PermissionsGiven {
  private PermissionsGiven() {}

  /** One catalog with users, seen by a session of its administrator and one of a plain user. */
  public static Catalog administrator;
  public static Catalog user;
  /** Each permission set's row as SQLite reads it (see CorePermissionsTest.row). */
  public static String[] rows;
  /** A user group of the catalog. */
  public static int group;
  /** The rows after the administrator's changes (set by the tests). */
  public static String[] after;
}
