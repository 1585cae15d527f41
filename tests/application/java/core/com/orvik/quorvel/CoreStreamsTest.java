package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.orvik.quorvel.test.StreamsGiven;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * Data streams as a plug-in reads and writes them, on the streams the test program
 * gives (StreamsGiven): ranges of arrays checked at their edges, the end of a stream, and
 * a whole copy from one to the other, which the test program compares afterwards.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class CoreStreamsTest {
  @Test
  @Order(1)
  void rangesOutsideTheArrayThrowAndReadNothing() {
    InputDataStream in = StreamsGiven.input;
    assertEquals(StreamsGiven.size, in.available());
    assertEquals(StreamsGiven.size, in.getSize());
    byte[] buf = new byte[16];
    int[][] outside = {{-1, 1}, {0, -1}, {0, 17}, {1, 16}, {17, 0}, {Integer.MAX_VALUE, 2}};
    for (int[] r : outside) {
      assertThrows(ArrayIndexOutOfBoundsException.class, () -> in.read2(buf, r[0], r[1]), r[0] + "," + r[1]);
      assertEquals(0, in.getPos(), "nothing read");
    }
    assertThrows(NullPointerException.class, () -> in.read2(null, 0, 1));
    assertEquals(0, in.read2(buf, 16, 0), "the end of the array, nothing asked");
    assertEquals(15, in.read2(buf, 1, 15), "the last range that fits");
    assertEquals(15, in.getPos());
    OutputDataStream out = StreamsGiven.output;
    for (int[] r : outside) assertThrows(ArrayIndexOutOfBoundsException.class, () -> out.write2(buf, r[0], r[1]));
    assertEquals(0, out.getSize(), "nothing written");
    in.setPos(0);
  }

  @Test
  @Order(2)
  void aWholeCopyReachesTheEnd() {
    InputDataStream in = StreamsGiven.input;
    OutputDataStream out = StreamsGiven.output;
    int first = in.read();
    out.write(first | 0x100);  // the low byte
    byte[] buf = new byte[4096];
    long copied = 1;
    for (int n; (n = in.read2(buf, 0, buf.length)) > 0; copied += n) out.write2(buf, 0, n);
    assertEquals(StreamsGiven.size, copied);
    assertEquals(-1, in.read(), "at the end");
    assertEquals(-1, in.read2(buf, 0, 1));
    assertEquals(0, in.available());
    assertEquals(StreamsGiven.size, out.getPos());
    in.setPos(10);
    assertEquals(StreamsGiven.size - 10, in.skip(-1), "a negative count skips to the end");
    assertEquals(0, in.skip(5));
    in.movePos(-4);
    assertEquals(4, in.available());
    byte[] last = new byte[4];
    assertEquals(4, in.read2(last, 0, 4));
    out.flush();
    out.close();
    in.close();
    assertThrows(QuorvelException.class, in::read, "closed");
    assertThrows(QuorvelException.class, () -> out.write(1), "closed");
    in.finalizeNative();
    out.finalizeNative();
    assertArrayEquals(new byte[] {(byte) ((StreamsGiven.size - 4) & 0xFF), (byte) ((StreamsGiven.size - 3) & 0xFF),
        (byte) ((StreamsGiven.size - 2) & 0xFF), (byte) ((StreamsGiven.size - 1) & 0xFF)}, last);
  }

  @Test
  @Order(3)
  void availableStopsAtTheLargestInt() {
    long[] sizes = {Integer.MAX_VALUE, Integer.MAX_VALUE + 1L, 1L << 33};
    for (int i = 0; i < sizes.length; i++) {
      InputDataStream big = StreamsGiven.large[i];
      assertEquals(sizes[i], big.getSize());
      assertEquals(Integer.MAX_VALUE, big.available(), "size " + sizes[i]);
      big.setPos(sizes[i] - 1);
      assertEquals(1, big.available(), "one byte before the end");
      big.finalizeNative();
    }
  }
}
