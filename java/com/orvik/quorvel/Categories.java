package com.orvik.quorvel;

/** The Java side of one native Categories object of the client. */
public class Categories extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected Categories(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native int countCategories();
  public native Category addCategory(Category a0);
  public native void addRecordCategory(int a0);
  public native void exportCategories(String a0, boolean a1);
  public native Category getCategory(int a0);
  public native Category getCategory1(String a0);
  public native Category getCategoryByID(int a0);
  public native Category newCategory();
  public native Category newCategory1(String a0);
  public native Category newWindowsDirectoryCategory(String a0, String a1);
  public native Category newMacOSDirectoryCategory(String a0, int a1, int a2);
  public native Category newURLDirectoryCategory(String a0, String a1);
  public native Category findWindowsDirectoryCategory(String a0);
  public native Category findMacOSDirectoryCategory(int a0, int a1);
  public native Category findURLDirectoryCategory(String a0);
  public native int[] findURLSubCategoryIDs(String a0);
  public native void removeCategory(int a0);
  public native void removeCategory1(String a0);
  public native void removeCategoryByID(int a0);
  public native boolean isEqual(Categories a0);
  public native int hashCode();
  public native Object getParent();
  public native Category newRelatedCategoryN(String a0, Category a1);
}
