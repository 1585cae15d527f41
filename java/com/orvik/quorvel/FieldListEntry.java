package com.orvik.quorvel;

/** The Java side of one native FieldListEntry object of the client. */
public class FieldListEntry extends NativePeer {
  private final GUID moduleClassUID;
  private final GUID fieldUID;
  private final int fieldType;
  private final String moduleName;
  private final String name;
  private final String defaultMasterCategoryName;

  /**
   * Made by the client with the entry's values: the module's class UID, the field's UID and
   * type, the names of the module and of the field, and the name of the default master
   * category (null but for the records' categories field).
   */
  protected FieldListEntry(int handle, GUID moduleClassUID, GUID fieldUID, int fieldType, String moduleName, String name,
      String defaultMasterCategoryName) {
    super(handle);
    this.moduleClassUID = moduleClassUID;
    this.fieldUID = fieldUID;
    this.fieldType = fieldType;
    this.moduleName = moduleName;
    this.name = name;
    this.defaultMasterCategoryName = defaultMasterCategoryName;
  }

  public GUID getModuleClassUID() {
    return moduleClassUID;
  }

  public GUID getFieldUID() {
    return fieldUID;
  }

  public int getFieldType() {
    return fieldType;
  }

  public String getModuleName() {
    return moduleName;
  }

  public String getName() {
    return name;
  }

  public String getDefaultMasterCategoryName() {
    return defaultMasterCategoryName;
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
