package com.orvik.quorvel.utils;

import java.util.Arrays;

/** A pack in its serialised form, as the client hands packs over by value. */
public final class JPack {
  private final byte[] data;

  public JPack(byte[] data) {
    this.data = data == null ? new byte[0] : data.clone();
  }

  /** The serialised bytes (a copy). */
  public byte[] getData() {
    return data.clone();
  }

  @Override
  public boolean equals(Object other) {
    return other instanceof JPack && Arrays.equals(data, ((JPack) other).data);
  }

  @Override
  public int hashCode() {
    return Arrays.hashCode(data);
  }
}
