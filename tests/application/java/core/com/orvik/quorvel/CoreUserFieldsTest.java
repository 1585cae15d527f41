package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvik.quorvel.test.UsersGiven;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Date;
import java.util.List;
import org.junit.jupiter.api.Test;

/**
 * The fields of a logged-in user as a plug-in reads them (UsersGiven): every value by its
 * type goes to "fields.tsv" of com.orvik.quorvel.test.out (name, type, value), which the
 * test program compares with the rows it wrote.
 */
class CoreUserFieldsTest {
  static String show(Object v) {
    if (v == null) return "null";
    if (v instanceof Date) return "date " + ((Date) v).getTime() / 1000;
    return v.getClass().getSimpleName() + " " + v;
  }

  @Test
  void everyFieldOfTheUserReadsByItsType() throws IOException {
    UserContext u = UsersGiven.user;
    List<String> lines = new ArrayList<>();
    for (String name : new String[] {"Department", "Active", "Quota", "Ratio", "Joined", "Team", "Badge"}) {
      GUID uid = u.findFieldByName(name);
      assertEquals(name, u.getFieldName(uid, 0));
      assertEquals(name, u.getFieldName(uid, 7), "one name in every language");
      lines.add(name + "\t" + u.getFieldType(uid) + "\t" + show(u.getFieldValue(uid, 0)));
    }
    Files.write(Path.of(System.getProperty("com.orvik.quorvel.test.out"), "fields.tsv"), lines, StandardCharsets.UTF_8);
    GUID team = u.findFieldByName("Team");
    assertEquals("Quadrat", u.getFieldValue(team, 7), "the entry's text in German");
    assertEquals("Square", u.getFieldValue(team, 12), "no French text: the entry's own");
    GUID shared = u.findFieldByName("Shared");
    assertEquals(Integer.valueOf(1), u.getFieldValue(shared, 0));
    assertThrows(QuorvelException.class, () -> u.getFieldValue(shared, 9), "an entry of two lists");
    assertNull(u.getFieldValue(u.findFieldByName("Photo"), 0), "binary: no value");
    assertThrows(QuorvelException.class, () -> u.findFieldByName("Nothing"));
    assertThrows(QuorvelException.class, () -> u.getFieldType(new GUID(1, 2, 3, new byte[8])));
    assertThrows(QuorvelException.class, () -> UsersGiven.nobody.findFieldByName("Department"), "logged into no catalog");
    assertTrue(u.getLoginName().equals("ulla"));
    u.finalizeNative();
    UsersGiven.nobody.finalizeNative();
  }
}
