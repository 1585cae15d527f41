package com.orvik.quorvel;

/** The Java side of one native FieldDefinition object of the client. */
public class FieldDefinition extends NativePeer {
  private final int shortID;
  private final GUID fieldUID;
  private final int fieldType;

  /** Made by the client: handle, short ID, field GUID and field type. */
  protected FieldDefinition(int handle, int shortID, GUID fieldUID, int fieldType) {
    super(handle);
    this.shortID = shortID;
    this.fieldUID = fieldUID;
    this.fieldType = fieldType;
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native boolean getAllowUserToEdit();
  public native void setAllowUserToEdit(boolean a0);
  public native int getIndexKind();
  public native void setIndexKind(int a0);
  public native String getInitialValue();
  public native void setInitialValue(String a0);
  public native boolean getLinkToAllMatchingFields();
  public native void setLinkToAllMatchingFields(boolean a0);
  public native FieldList getLinkedFieldList();
  public native boolean getLinkWhenAdding();
  public native void setLinkWhenAdding(boolean a0);
  public native boolean getLinkWhenSavingToAsset();
  public native void setLinkWhenSavingToAsset(boolean a0);
  public native boolean getLinkWhenUpdating();
  public native void setLinkWhenUpdating(boolean a0);
  public native String getName(int a0);
  public native void setName(int a0, String a1);
  public native boolean getReadAllWhenAdding();
  public native void setReadAllWhenAdding(boolean a0);
  public native boolean getUseInitialValue();
  public native void setUseInitialValue(boolean a0);
  public native StringEnumList getStringEnumList();
  public native boolean isEqual(FieldDefinition a0);
  public native int hashCode();
  public native Object getParent();
  public native int getValueInterpretation();
  public native void setValueInterpretation(int a0);
}
