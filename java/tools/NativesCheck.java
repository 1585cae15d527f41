import java.io.File;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Files;
import java.util.Enumeration;
import java.util.TreeSet;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;

/**
 * Compares the native methods declared in a jar with the registration table both ways:
 * every native of the jar has its row (class, method, descriptor, static; the fields after
 * those, such as the row's file, are the build's business), and every row has its native.
 * Usage: NativesCheck <jar> <table>. Exit status 1 on a mismatch.
 */
public final class NativesCheck {
  private static final String PACKAGE = "com/orvik/quorvel/";

  public static void main(String[] args) throws Exception {
    if (args.length != 2) {
      System.err.println("usage: NativesCheck <jar> <table>");
      System.exit(2);
    }
    TreeSet<String> declared = new TreeSet<>();
    try (JarFile jar = new JarFile(args[0]);
        URLClassLoader loader = new URLClassLoader(new URL[] {new File(args[0]).toURI().toURL()}, null)) {
      for (Enumeration<JarEntry> e = jar.entries(); e.hasMoreElements(); ) {
        String name = e.nextElement().getName();
        if (!name.startsWith(PACKAGE) || !name.endsWith(".class")) continue;
        String internal = name.substring(0, name.length() - ".class".length());
        Class<?> c = Class.forName(internal.replace('/', '.'), false, loader);
        for (Method m : c.getDeclaredMethods()) {
          if (!Modifier.isNative(m.getModifiers())) continue;
          declared.add(internal.substring(PACKAGE.length()) + "\t" + m.getName() + "\t" + descriptor(m) + "\t"
              + (Modifier.isStatic(m.getModifiers()) ? "1" : "0"));
        }
      }
    }
    TreeSet<String> table = new TreeSet<>();
    int rows = 0;
    for (String line : Files.readAllLines(new File(args[1]).toPath())) {
      if (line.isEmpty() || line.startsWith("#")) continue;
      String[] fields = line.split("\t", -1);
      table.add(fields.length > 4 ? String.join("\t", java.util.Arrays.copyOf(fields, 4)) : line);
      ++rows;
    }
    boolean ok = true;
    for (String d : declared) {
      if (!table.contains(d)) {
        System.err.println("native not in the table: " + d.replace('\t', ' '));
        ok = false;
      }
    }
    for (String t : table) {
      if (!declared.contains(t)) {
        System.err.println("row without its native in Java: " + t.replace('\t', ' '));
        ok = false;
      }
    }
    if (!ok) System.exit(1);
    System.out.println(rows + " rows of the table agree with the " + declared.size() + " natives of the jar");
  }

  private static String descriptor(Method m) {
    StringBuilder s = new StringBuilder("(");
    for (Class<?> p : m.getParameterTypes()) s.append(type(p));
    return s.append(')').append(type(m.getReturnType())).toString();
  }

  private static String type(Class<?> c) {
    if (c.isArray()) return c.getName().replace('.', '/');
    if (c == void.class) return "V";
    if (c == boolean.class) return "Z";
    if (c == byte.class) return "B";
    if (c == char.class) return "C";
    if (c == short.class) return "S";
    if (c == int.class) return "I";
    if (c == long.class) return "J";
    if (c == float.class) return "F";
    if (c == double.class) return "D";
    return "L" + c.getName().replace('.', '/') + ";";
  }
}
