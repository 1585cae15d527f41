package com.orvik.quorvel;

/** Native operations of the client (Pixmap). */
public class Pixmap {
  public static native byte[] getAsJPEG(Pack a0, int a1, int a2, int a3);
  public static native void rotateJpeg(InputDataStream a0, OutputDataStream a1, int a2, int a3);
  public static native void createPixmapPackFromJPEG(Pack a0, byte[] a1);
  public static native com.orvik.quorvel.utils.JPack readJPEGInfoFromAsset1(Asset a0);
  public static native Pack createFromAsset1(Asset a0, String a1, int a2, int a3);
}
