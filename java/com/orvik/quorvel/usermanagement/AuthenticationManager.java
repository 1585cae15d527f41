package com.orvik.quorvel.usermanagement;

import com.orvik.quorvel.NativePeer;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import com.orvik.quorvel.GUID;

/** The Java side of one native AuthenticationManager object of the client. */
public class AuthenticationManager extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected AuthenticationManager(int handle) {
    super(handle);
  }

  /** What a plug-in hears of users, roles and user fields; empty defaults. */
  public interface Listener {
    default void fieldAdded(GUID field) {}
    default void fieldUpdated(GUID field) {}
    default void fieldDeleted(GUID field) {}
    default void userAdded(String name) {}
    default void userUpdated(String name) {}
    default void userDeleted(String name) {}
    default void roleAdded(String name) {}
    default void roleUpdated(String name) {}
    default void roleDeleted(String name) {}
    default void roleRenamed(String oldName, String newName) {}
  }

  private final List<Listener> listeners = new CopyOnWriteArrayList<>();

  public void addListener(Listener listener) {
    listeners.add(listener);
  }

  public void removeListener(Listener listener) {
    listeners.remove(listener);
  }

  public void fireFieldAdded(GUID field) {
    for (Listener l : listeners) l.fieldAdded(field);
  }

  public void fireFieldUpdated(GUID field) {
    for (Listener l : listeners) l.fieldUpdated(field);
  }

  public void fireFieldDeleted(GUID field) {
    for (Listener l : listeners) l.fieldDeleted(field);
  }

  public void fireUserAdded(String name) {
    for (Listener l : listeners) l.userAdded(name);
  }

  public void fireUserUpdated(String name) {
    for (Listener l : listeners) l.userUpdated(name);
  }

  /** Older clients delivered field updates here; they go to the field listeners. */
  public void fireUserUpdated(GUID field) {
    fireFieldUpdated(field);
  }

  public void fireUserDeleted(String name) {
    for (Listener l : listeners) l.userDeleted(name);
  }

  public void fireRoleAdded(String name) {
    for (Listener l : listeners) l.roleAdded(name);
  }

  public void fireRoleUpdated(String name) {
    for (Listener l : listeners) l.roleUpdated(name);
  }

  public void fireRoleDeleted(String name) {
    for (Listener l : listeners) l.roleDeleted(name);
  }

  public void fireRoleRenamed(String oldName, String newName) {
    for (Listener l : listeners) l.roleRenamed(oldName, newName);
  }

  public native void finalizeNative();
  public native com.orvik.quorvel.QuorvelSession getQuorvelSession();
  public static native AuthenticationManager getAuthenticationManager1(String a0, String a1, String a2);
  public static native AuthenticationManager getAuthenticationManager2(com.orvik.quorvel.Server a0);
  public native com.orvik.quorvel.GUID[] getFieldDefinitionGUIDsAsArray();
  public native byte[][] getFieldDefinitionsData();
  public native byte[] getFieldDefinitionData(com.orvik.quorvel.GUID a0);
  public native byte[] createFieldDefinition1(com.orvik.quorvel.GUID a0, String a1, int a2);
  public native void saveFieldDefinition1(com.orvik.quorvel.GUID a0, byte[] a1);
  public native void deleteFieldDefinition1(com.orvik.quorvel.GUID a0);
  public native byte[] getServerSettingsData();
  public native String[] getUserNamesAsArray();
  public native byte[][] getUsersData();
  public native byte[] getUserData(String a0);
  public native byte[] createUser1(String a0);
  public native void saveUser1(String a0, byte[] a1);
  public native void deleteUser1(String a0);
  public native com.orvik.quorvel.utils.JPack duplicateUserN(String a0, String a1);
  public native byte[] getUsersFieldValuesPack(com.orvik.quorvel.GUID[] a0);
  public native String[] getRoleNamesAsArray();
  public native byte[][] getRolesData();
  public native byte[] getRoleData(String a0);
  public native byte[] createRole1(String a0);
  public native void saveRole1(String a0, byte[] a1);
  public native void deleteRole1(String a0);
  public native void renameRole1(String a0, String a1);
  public native com.orvik.quorvel.utils.JPack duplicateRoleN(String a0, String a1);
  public native com.orvik.quorvel.utils.JPack createOpenCatalogClientGroup1(String a0);
  public native com.orvik.quorvel.utils.JPack getOpenCatalogClientGroupData(String a0);
  public native void saveOpenCatalogClientGroup1(String a0, com.orvik.quorvel.utils.JPack a1);
  public native void renameOpenCatalogClientGroup1(String a0, String a1);
  public native void deleteOpenCatalogClientGroup1(String a0);
  public native String[] getOpenCatalogClientGroupNames1();
  public native void registerListener();
  public native void unregisterListener();
  public native boolean isAdmin();
  public native boolean isSimpleMode();
  public native void setAdvancedMode();
  public native boolean isEnterpriseServer1();
}
