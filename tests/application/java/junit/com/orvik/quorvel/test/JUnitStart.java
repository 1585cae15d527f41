package com.orvik.quorvel.test;

import com.orvik.quorvel.Startup;
import java.io.IOException;
import java.io.PrintWriter;
import java.io.StringWriter;
import java.net.URISyntaxException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.Set;
import org.junit.platform.engine.discovery.ClassNameFilter;
import org.junit.platform.engine.discovery.DiscoverySelectors;
import org.junit.platform.launcher.Launcher;
import org.junit.platform.launcher.LauncherDiscoveryRequest;
import org.junit.platform.launcher.core.LauncherDiscoveryRequestBuilder;
import org.junit.platform.launcher.core.LauncherFactory;
import org.junit.platform.launcher.listeners.SummaryGeneratingListener;
import org.junit.platform.launcher.listeners.TestExecutionSummary;

/**
 * The start class of the client's Java tests: start runs the JUnit tests of its own
 * jar (classes named *Test, or those com.orvik.quorvel.test.classes matches) inside the client's VM through the
 * JUnit platform launcher and writes the summary to the file that the system property
 * com.orvik.quorvel.test.report names; then it starts the plug-ins as the shipped start
 * class does (and quits the client when com.orvik.quorvel.test.quit is true). stop ends them and leaves "stopped" in the report's ".stopped" file.
 */
public final class JUnitStart {
  private JUnitStart() {}

  private static Path report() {
    return Path.of(System.getProperty("com.orvik.quorvel.test.report"));
  }

  public static void start() throws IOException, URISyntaxException {
    // The tests are the classes of this jar (its own entries: it lists no folders).
    Path jar = Path.of(JUnitStart.class.getProtectionDomain().getCodeSource().getLocation().toURI());
    LauncherDiscoveryRequest request = LauncherDiscoveryRequestBuilder.request()
        .selectors(DiscoverySelectors.selectClasspathRoots(Set.of(jar)))
        .filters(ClassNameFilter.includeClassNamePatterns(System.getProperty("com.orvik.quorvel.test.classes", ".*Test")))
        .build();
    Launcher launcher = LauncherFactory.create();
    SummaryGeneratingListener listener = new SummaryGeneratingListener();
    launcher.execute(request, listener);
    TestExecutionSummary summary = listener.getSummary();
    StringWriter text = new StringWriter();
    PrintWriter out = new PrintWriter(text);
    out.printf("found %d passed %d failed %d%n", summary.getTestsFoundCount(), summary.getTestsSucceededCount(),
        summary.getTotalFailureCount());
    for (TestExecutionSummary.Failure f : summary.getFailures()) {
      out.printf("FAILED %s: %s%s%n", f.getTestIdentifier().getDisplayName(), f.getException(), where(f.getException()));
    }
    out.flush();
    Path tmp = Path.of(report() + ".tmp");
    Files.writeString(tmp, text.toString(), StandardCharsets.UTF_8);
    Files.move(tmp, report(), java.nio.file.StandardCopyOption.ATOMIC_MOVE);
    Startup.start();
    // A test of quitting: the plug-in ends the client.
    if (Boolean.getBoolean("com.orvik.quorvel.test.quit")) com.orvik.quorvel.ui.Application.getInstance().quit();
  }

  public static void stop() throws IOException {
    Startup.stop();
    Files.writeString(Path.of(report() + ".stopped"), "stopped\n", StandardCharsets.UTF_8, StandardOpenOption.CREATE,
        StandardOpenOption.TRUNCATE_EXISTING);
  }

  /** Where in a test class a failure came from: " at File.java:line", or nothing. */
  private static String where(Throwable failure) {
    for (StackTraceElement e : failure.getStackTrace())
      if (e.getClassName().endsWith("Test")) return " at " + e.getFileName() + ":" + e.getLineNumber();
    return "";
  }
}
