package com.orvik.quorvel;

/** The Java side of one native FieldDefinitions object of the client. */
public class FieldDefinitions extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected FieldDefinitions(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native int countFieldDefinitions();
  public native FieldDefinition getFieldDefinition(int a0);
  public native FieldDefinition getFieldDefinition1(String a0);
  public native FieldDefinition getFieldDefinitionByID(int a0);
  public native FieldDefinition getFieldDefinitionByID1(GUID a0);
  public native void removeFieldDefinition(int a0);
  public native void removeFieldDefinition1(String a0);
  public native void removeFieldDefinitionByID(int a0);
  public native void removeFieldDefinitionByID1(GUID a0);
  public native void addFieldDefinition(GUID a0, int a1, String a2);
  public native void addFieldDefinition1(GUID a0, int a1, String a2, StringEnumList a3);
  public native boolean isEqual(FieldDefinitions a0);
  public native int hashCode();
  public native Object getParent();
}
