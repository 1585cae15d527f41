package com.orvik.quorvel.test;

import com.orvik.quorvel.UserContext;

/** What the test program hands the user-field suite: the context of a logged-in user. */
public final class UsersGiven {
  private UsersGiven() {}

  public static UserContext user;
  /** The same user's context in a session logged into no catalog. */
  public static UserContext nobody;
}
