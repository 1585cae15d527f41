package com.orvik.quorvel;

/** A GUID as a value: the client reads and fills its four fields. */
public class GUID {
  public long m_data1;
  public int m_data2;
  public int m_data3;
  public byte[] m_data4 = new byte[8];

  public GUID() {
  }

  public GUID(long data1, int data2, int data3, byte[] data4) {
    m_data1 = data1 & 0xFFFFFFFFL;
    m_data2 = data2 & 0xFFFF;
    m_data3 = data3 & 0xFFFF;
    m_data4 = java.util.Arrays.copyOf(data4, 8);
  }

  @Override
  public boolean equals(Object other) {
    if (!(other instanceof GUID)) return false;
    GUID g = (GUID) other;
    return m_data1 == g.m_data1 && m_data2 == g.m_data2 && m_data3 == g.m_data3
        && java.util.Arrays.equals(m_data4, g.m_data4);
  }

  @Override
  public int hashCode() {
    return java.util.Objects.hash(m_data1, m_data2, m_data3, java.util.Arrays.hashCode(m_data4));
  }

  @Override
  public String toString() {
    StringBuilder s = new StringBuilder(String.format("%08X-%04X-%04X-", m_data1, m_data2, m_data3));
    for (int i = 0; i < 8; ++i) {
      if (i == 2) s.append('-');
      s.append(String.format("%02X", m_data4[i] & 0xFF));
    }
    return s.toString();
  }

  public native void initNative();
}
