package com.orvik.quorvel.utils;

/** Native operations of the client (LanguageManager). */
public class LanguageManager {
  /** One user-interface language: its number and three texts. */
  public static class LanguageDescriptor {
    public final int id;
    public final String code;
    public final String name;
    public final String localName;

    public LanguageDescriptor(int id, String code, String name, String localName) {
      this.id = id;
      this.code = code;
      this.name = name;
      this.localName = localName;
    }
  }

  public static native int countAvailableLanguages();
  public static native int getLanguageID(int a0);
  public static native String getLocaleForLanguageID(int a0);
  public static native LanguageDescriptor getLocaleDescriptorLanguageID(int a0);
}
