package com.orvik.quorvel.test;

import com.orvik.quorvel.InputDataStream;
import com.orvik.quorvel.OutputDataStream;

/** What the test program hands to the pixmap tests, and what they hand back. */
public final class PixmapGiven {
  private PixmapGiven() {}

  /** The path of a JPEG file and a stream over it. */
  public static String path;
  public static InputDataStream source;
  /** Targets of the rotations by 0 to 3 quarter turns, each with four bytes in it already. */
  public static OutputDataStream[] targets;
  /** Streams over the file cut short and with its first bytes flipped. */
  public static InputDataStream[] bad;
  /** A target with four bytes in it, which nothing may change. */
  public static OutputDataStream kept;
  /** A JPEG whose luma samples 1x4, as a quarter turn of a 4:1:1 picture gives. */
  public static byte[] sampled;
  /** The JPEG bytes the pack of the file gave back at full size (set by the tests). */
  public static byte[] packed;
}
