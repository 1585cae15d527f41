package com.orvik.quorvel;

/** The Java side of one native FieldListEntry object of the client. */
public class FieldListEntry extends NativePeer {
  private final GUID fieldUID;
  private final GUID moduleClassUID;
  private final int fieldType;
  private final String moduleName;
  private final String name;
  private final String defaultMasterCategoryName;

  /** Made by the client with the entry's values. */
  protected FieldListEntry(int handle, GUID fieldUID, GUID moduleClassUID, int fieldType, String moduleName, String name,
      String defaultMasterCategoryName) {
    super(handle);
    this.fieldUID = fieldUID;
    this.moduleClassUID = moduleClassUID;
    this.fieldType = fieldType;
    this.moduleName = moduleName;
    this.name = name;
    this.defaultMasterCategoryName = defaultMasterCategoryName;
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native String getModuleName1(int a0);
  public native String getName1(int a0);
  public native boolean allowUserToEdit();
  public native int getIndexKind();
  public native boolean linkWhenAdding();
  public native boolean readAllWhenAdding();
  public native boolean linkWhenUpdating();
  public native boolean readAllWhenUpdating();
  public native boolean linkWhenSaving();
  public native int getValueInterpretation();
  public native StringEnumList getStringEnumList();
}
