package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.orvik.quorvel.test.GroupsGiven;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * The user groups of a catalog (GroupsGiven): both sessions read SQLite's rows, by position,
 * name and ID; a user who does not administer the catalog changes nothing; the administrator's
 * changes reach the rows the test program reads afterwards.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class CoreGroupsTest {
  static String row(Group g) {
    return g.getID() + "|" + g.getName();
  }

  static String[] rows(Groups groups) {
    String[] out = new String[groups.countGroups()];
    for (int i = 0; i < out.length; i++) {
      Group g = groups.getGroup(i);
      out[i] = row(g);
      g.finalizeNative();
    }
    return out;
  }

  @Test
  @Order(1)
  void bothSessionsReadTheRowsByPositionNameAndID() {
    assertArrayEquals(GroupsGiven.rows, rows(GroupsGiven.administrator));
    assertArrayEquals(GroupsGiven.rows, rows(GroupsGiven.user));
    Groups groups = GroupsGiven.user;
    int count = groups.countGroups();
    for (int index : new int[] {-1, count})
      assertThrows(QuorvelException.class, () -> groups.getGroup(index), "position " + index);
    for (String r : GroupsGiven.rows) {
      String[] parts = r.split("\\|");
      Group byName = groups.getGroup1(parts[1]);
      Group byID = groups.getGroupByID(Integer.parseInt(parts[0]));
      assertEquals(r, row(byName));
      assertEquals(r, row(byID));
      assertEquals(GroupsGiven.user.getQuorvelSession().getUserContext().getLoginName(),
          byID.getQuorvelSession().getUserContext().getLoginName());
      byName.finalizeNative();
      byID.finalizeNative();
    }
    int last = Integer.parseInt(GroupsGiven.rows[count - 1].split("\\|")[0]);
    assertThrows(QuorvelException.class, () -> groups.getGroupByID(last + 1), "the ID after the last");
    assertThrows(QuorvelException.class, () -> groups.getGroupByID(0));
    assertThrows(QuorvelException.class, () -> groups.getGroup1("no such group"));
  }

  @Test
  @Order(2)
  void aUserWhoDoesNotAdministerTheCatalogChangesNothing() {
    Groups groups = GroupsGiven.user;
    Group first = groups.getGroup(0);
    String name = GroupsGiven.rows[0].split("\\|")[1];
    Runnable[] changes = {
      () -> groups.addGroup("Interns"),
      () -> groups.removeGroup(0),
      () -> groups.removeGroup1(name),
      () -> groups.removeGroupByID(first.getID()),
      () -> first.setName("Renamed"),
    };
    for (int i = 0; i < changes.length; i++) {
      Runnable change = changes[i];
      QuorvelException e = assertThrows(QuorvelException.class, change::run, "change " + i);
      assertEquals(true, e.getMessage().contains("administrator"), e.getMessage());
    }
    first.finalizeNative();
    assertArrayEquals(GroupsGiven.rows, rows(GroupsGiven.administrator));
  }

  @Test
  @Order(3)
  void theAdministratorAddsRenamesAndTakesOutGroups() {
    Groups groups = GroupsGiven.administrator;
    int count = groups.countGroups();
    Group added = groups.addGroup("Interns");
    assertEquals("Interns", added.getName());
    assertEquals(count + 1, groups.countGroups());
    assertThrows(QuorvelException.class, () -> groups.addGroup("Interns"), "a name in use");
    assertThrows(QuorvelException.class, () -> groups.addGroup(""), "no name");
    String firstName = GroupsGiven.rows[0].split("\\|")[1];
    assertThrows(QuorvelException.class, () -> added.setName(firstName), "another group's name");
    added.setName("Trainees");
    Group again = groups.getGroupByID(added.getID());
    assertEquals("Trainees", again.getName());
    again.finalizeNative();
    added.finalizeNative();
    // The first by name, the second (now first) by position, the last by ID.
    groups.removeGroup1(firstName);
    groups.removeGroup(0);
    assertThrows(QuorvelException.class, () -> groups.removeGroup(groups.countGroups()), "the position after the last");
    assertThrows(QuorvelException.class, () -> groups.removeGroup1(firstName), "a group taken out");
    GroupsGiven.after = rows(groups);
    assertEquals(count - 1, GroupsGiven.after.length);
    assertEquals("Trainees", GroupsGiven.after[GroupsGiven.after.length - 1].split("\\|")[1]);
    GroupsGiven.administrator.finalizeNative();
    GroupsGiven.user.finalizeNative();
  }
}
