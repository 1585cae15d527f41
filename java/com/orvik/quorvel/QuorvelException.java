package com.orvik.quorvel;

/** A native operation of the client failed: its error number and text. */
public class QuorvelException extends RuntimeException {
  private static final long serialVersionUID = 1L;
  private final int errorNumber;

  public QuorvelException(String message) {
    this(0, message);
  }

  public QuorvelException(int errorNumber, String message) {
    super(message);
    this.errorNumber = errorNumber;
  }

  /** The framework's error number, 0 when the failure has none. */
  public int getErrorNumber() {
    return errorNumber;
  }
}
