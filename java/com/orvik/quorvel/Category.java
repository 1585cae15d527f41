package com.orvik.quorvel;

/** The Java side of one native Category object of the client. */
public class Category extends NativePeer {
  private final int id;

  /** Made by the client: the native category's handle and the category's ID. */
  protected Category(int handle, int id) {
    super(handle);
    this.id = id;
  }

  /** The category's ID in its catalog. */
  public int getCategoryID() {
    return id;
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native int getCollectionIndex();
  public native void exportCategory(String a0, boolean a1);
  public native Fields getFields();
  public native int getType();
  public native boolean getIsReadOnly();
  public native boolean isDisabled();
  public native int getLevel();
  public native Category getOriginalCategory();
  public native void setOriginalCategory(Category a0);
  public native Category getParentCategory();
  public native void setParentCategory(Category a0);
  public native Categories getSubCategories();
  public native String getName();
  public native boolean isEqual(Category a0);
  public native int hashCode();
  public native Object getParent();
  public native CatalogCollection getCatalogCollection();
}
