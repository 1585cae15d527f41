package com.orvik.quorvel.ui;

import com.orvik.quorvel.NativePeer;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/** The Java side of one native CategoryCollection object of the client. */
public class CategoryCollection extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected CategoryCollection(int handle) {
    super(handle, RELEASE);
  }

  // The native object of a collected object goes back through its handle (NativePeer),
  // so objects of this class need no finalizer.
  private static final Release RELEASE = CategoryCollection::releaseCollected;

  private static native void releaseCollected(int[] handles, int count);

  @Override
  @SuppressWarnings("deprecation")
  protected final void finalize() {}

  /** What a plug-in hears of a catalog window's categories; empty defaults. */
  public interface Listener {
    default void selectionChanged(CategoryCollection collection) {}
    default void categoryAdded(CategoryCollection collection, int categoryID, int catalogID) {}
    default void categoryModified(CategoryCollection collection, int categoryID, int catalogID) {}
    default void categoryDeleted(CategoryCollection collection, int categoryID, int catalogID) {}
  }

  private static final List<Listener> listeners = new CopyOnWriteArrayList<>();

  public static void addListener(Listener listener) {
    listeners.add(listener);
  }

  public static void removeListener(Listener listener) {
    listeners.remove(listener);
  }

  public static boolean hasListeners() {
    return !listeners.isEmpty();
  }

  public void fireSelectionChanged() {
    for (Listener l : listeners) l.selectionChanged(this);
  }

  public void fireCategoryAdded(int categoryID, int catalogID) {
    for (Listener l : listeners) l.categoryAdded(this, categoryID, catalogID);
  }

  public void fireCategoryModified(int categoryID, int catalogID) {
    for (Listener l : listeners) l.categoryModified(this, categoryID, catalogID);
  }

  public void fireCategoryDeleted(int categoryID, int catalogID) {
    for (Listener l : listeners) l.categoryDeleted(this, categoryID, catalogID);
  }

  // The client's delivery of a category event (0 added, 1 modified, 2 deleted): a new
  // object around the native object of this handle, made and told in one call. What
  // making the object threw is thrown (no object took the native one then); what the
  // fire method threw is handed back, for the client to raise.
  private static Throwable fireCategoryEvent(int handle, int event, int categoryID, int catalogID) {
    CategoryCollection collection = new CategoryCollection(handle);
    try {
      if (event == 0) collection.fireCategoryAdded(categoryID, catalogID);
      else if (event == 1) collection.fireCategoryModified(categoryID, catalogID);
      else collection.fireCategoryDeleted(categoryID, catalogID);
    } catch (Throwable thrown) {
      return thrown;
    }
    return null;
  }

  public native void finalizeNative();
  public native int[] getCatalogIDs();
  public native com.orvik.quorvel.Categories getCategoriesByCatalogID(int a0);
  public native com.orvik.quorvel.Category getSelectedCategory(int a0);
  public native int countSelectedCategories();
  public native int getID();
  public native Menu getContextMenu();
  public native Menu getSelectionContextMenu();
  public native void addCategory(int a0, int a1);
  public native void removeCategory(int a0, int a1);
  public native boolean isEqual(CategoryCollection a0);
  public native int hashCode();
  public native Object getParent();
  public native void exportCategoriesToPath(String a0, boolean a1, boolean a2);
  public native void importCategoriesFromPath(int a0, String a1);
  public native void selectCategory(int a0);
  public native void deselectCategory(int a0);
  public native void selectAll();
  public native void deselectAll();
  public native boolean isCategorySelected(int a0);
  public native void expandAll();
  public native void collapseAll();
  public native void expand(int a0);
  public native void collapse(int a0);
  public native boolean isExpanded(int a0);
  public native boolean isCollapsed(int a0);
  public native int getCategoryIndex(int a0, int a1);
}
