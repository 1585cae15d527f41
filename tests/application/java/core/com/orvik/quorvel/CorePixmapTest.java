package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.orvik.quorvel.test.PixmapGiven;
import java.io.FileInputStream;
import java.io.IOException;
import org.junit.jupiter.api.Test;

/**
 * JPEG work of a plug-in on the files the test program gives (PixmapGiven): rotations of a
 * stream into other streams, bad sources and codes refused with the target left as it was,
 * and pixmap packs of a file read through a FileInputStream made into JPEG bytes at sizes
 * around the largest one asked for.
 */
class CorePixmapTest {
  static int key(String code) {
    return code.charAt(0) << 24 | code.charAt(1) << 16 | code.charAt(2) << 8 | code.charAt(3);
  }

  static byte[] fileBytes() throws IOException {
    try (FileInputStream in = new FileInputStream(PixmapGiven.path)) {
      return in.readAllBytes();
    }
  }

  @Test
  void rotationsWriteAfterWhatTheTargetHeld() {
    for (int code = 0; code < 4; code++) {
      OutputDataStream out = PixmapGiven.targets[code];
      Pixmap.rotateJpeg(PixmapGiven.source, out, code, 9);
      assertEquals(out.getSize(), out.getPos(), "code " + code);
    }
  }

  @Test
  void badSourcesAndCodesThrowAndTheTargetKeepsItsBytes() {
    OutputDataStream kept = PixmapGiven.kept;
    for (InputDataStream bad : PixmapGiven.bad)
      assertThrows(QuorvelException.class, () -> Pixmap.rotateJpeg(bad, kept, 1, 9));
    for (int code : new int[] {-1, 4})
      assertThrows(QuorvelException.class, () -> Pixmap.rotateJpeg(PixmapGiven.source, kept, code, 9), "code " + code);
    assertThrows(QuorvelException.class, () -> Pixmap.rotateJpeg(null, kept, 1, 9));
    assertThrows(QuorvelException.class, () -> Pixmap.rotateJpeg(PixmapGiven.source, null, 1, 9));
    assertEquals(4, kept.getSize());
    assertEquals(4, kept.getPos());
  }

  @Test
  void aPackOfTheFileGivesJpegsOfTheSizesAsked() throws IOException {
    byte[] jpeg = fileBytes();
    Pack pack = new Pack();
    Pixmap.createPixmapPackFromJPEG(pack, jpeg);
    assertEquals(227, pack.getInt(key("TWid")));
    assertEquals(149, pack.getInt(key("THei")));
    assertEquals(24, pack.getInt(key("TBpp")));
    assertEquals(2, pack.getInt(key("TCol")));
    assertEquals(2, pack.getInt(key("TCom")));
    assertEquals(jpeg.length, pack.getItemSize(key("TDat")), "the file's own bytes");
    PixmapGiven.packed = Pixmap.getAsJPEG(pack, 1000, 0, 9);
    // largest size, rotation, width and height of the result
    int[][] cases = {{227, 0, 227, 149}, {226, 0, 226, 148}, {1, 0, 1, 1}, {100, 1, 65, 100}, {100, 2, 100, 65},
        {-1, 3, 149, 227}};
    for (int[] c : cases) {
      Pack back = new Pack();
      Pixmap.createPixmapPackFromJPEG(back, Pixmap.getAsJPEG(pack, c[0], c[1], 9));
      String what = "largest " + c[0] + " rotation " + c[1];
      assertEquals(c[2], back.getInt(key("TWid")), what);
      assertEquals(c[3], back.getInt(key("THei")), what);
    }
    assertThrows(QuorvelException.class, () -> Pixmap.getAsJPEG(pack, 0, 0, 9), "no largest size");
    byte[] cut = java.util.Arrays.copyOf(jpeg, jpeg.length / 2);
    Pack other = new Pack();
    assertThrows(QuorvelException.class, () -> Pixmap.createPixmapPackFromJPEG(other, cut));
    assertThrows(QuorvelException.class, () -> Pixmap.createPixmapPackFromJPEG(other, null));
    assertEquals(0, other.countItems(), "nothing put in the pack");
    assertThrows(QuorvelException.class, () -> Pixmap.getAsJPEG(other, 100, 0, 9), "not a pixmap pack");
  }

  @Test
  void aJpegOfOneByFourSamplingMakesAPackAndJpegsOfIt() throws IOException {
    byte[] jpeg = PixmapGiven.sampled;
    java.awt.image.BufferedImage reference = javax.imageio.ImageIO.read(new java.io.ByteArrayInputStream(jpeg));
    int w = reference.getWidth(), h = reference.getHeight();
    Pack pack = new Pack();
    Pixmap.createPixmapPackFromJPEG(pack, jpeg);
    assertEquals(w, pack.getInt(key("TWid")));
    assertEquals(h, pack.getInt(key("THei")));
    assertEquals(24, pack.getInt(key("TBpp")));
    assertEquals(2, pack.getInt(key("TCom")));
    Pack back = new Pack();
    Pixmap.createPixmapPackFromJPEG(back, Pixmap.getAsJPEG(pack, Math.max(w, h), 1, 9));
    assertEquals(h, back.getInt(key("TWid")), "a quarter turn");
    assertEquals(w, back.getInt(key("THei")), "a quarter turn");
  }
}
