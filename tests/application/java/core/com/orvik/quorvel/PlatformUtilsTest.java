package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvik.quorvel.utils.PlatformUtils;
import org.junit.jupiter.api.Test;

/**
 * What a plug-in learns of the platform, against what the test program found itself: the
 * font families (com.orvik.quorvel.test.fonts, one a line), the printer profiles it installed
 * (...profiles), the screen's vertical resolution (...dpi) and the small system font
 * (...fontName, ...fontSize), and whether the media engine has its movie services (...movies).
 */
class PlatformUtilsTest {
  private static String[] lines(String key) {
    String text = System.getProperty(key, "");
    return text.isEmpty() ? new String[0] : text.split("\n");
  }

  @Test
  void fontFamiliesAreTheInstalledOnesOnceEach() {
    assertArrayEquals(lines("com.orvik.quorvel.test.fonts"), PlatformUtils.getFontFamilyNames());
  }

  @Test
  void printerProfilesAreListedByDescriptionOnceEach() {
    assertArrayEquals(lines("com.orvik.quorvel.test.profiles"), PlatformUtils.getPrinterProfileNames());
    assertTrue(PlatformUtils.supportsColorMatching());
  }

  @Test
  void theScreenAndTheSystemFont() {
    assertEquals(Integer.getInteger("com.orvik.quorvel.test.dpi", -1), PlatformUtils.getVerticalScreenResolution());
    assertEquals(System.getProperty("com.orvik.quorvel.test.fontName"), PlatformUtils.getDefaultSystemFontName());
    assertEquals(Integer.getInteger("com.orvik.quorvel.test.fontSize", -1), PlatformUtils.getDefaultSystemFontSize());
  }

  @Test
  void withoutTheApplicationTheMovieServicesAreWhatTheModulesStartFound() {
    Quorvel.QuorvelStart1("");
    try {
      assertEquals(Boolean.parseBoolean(System.getProperty("com.orvik.quorvel.test.movies")),
          PlatformUtils.isQuickTimeAvailable());
    } finally {
      Quorvel.QuorvelStop1();
    }
  }
}
