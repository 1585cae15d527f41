package com.orvik.quorvel.test;

import com.orvik.quorvel.InputDataStream;
import com.orvik.quorvel.OutputDataStream;

/** The streams the test program hands to the stream tests: a file to read, one to write. */
public final class StreamsGiven {
  private StreamsGiven() {}

  public static InputDataStream input;
  public static OutputDataStream output;
  public static int size;
  /** Streams of 2^31 - 1, 2^31 and 2^33 bytes (their data is never read). */
  public static InputDataStream[] large;
}
