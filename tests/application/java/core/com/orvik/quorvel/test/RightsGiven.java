package com.orvik.quorvel.test;

import com.orvik.quorvel.CatalogCollection;

/** What the test program hands to the category rights test, and what it hands back. */
public final class RightsGiven {
  private RightsGiven() {}

  /** A collection of the catalog in the session of a user who holds every right the test names. */
  public static CatalogCollection holder;
  /** One for each right of lacked, in the session of a user who holds all the others. */
  public static CatalogCollection[] lacking;
  public static String[] lacked;
  /** A folder for the files the test writes. */
  public static String folder;
  /** The catalog once the test is done, as the holder reads it (set by the test): each category's path, sorted. */
  public static String[] paths;
  /** ...the records of the catalog and the categories given to them, counted. */
  public static int records;
  public static int relations;
}
