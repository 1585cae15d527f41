package com.orvik.quorvel.test;

import java.io.PrintWriter;
import java.io.StringWriter;
import org.junit.platform.engine.discovery.DiscoverySelectors;
import org.junit.platform.launcher.Launcher;
import org.junit.platform.launcher.LauncherDiscoveryRequest;
import org.junit.platform.launcher.core.LauncherDiscoveryRequestBuilder;
import org.junit.platform.launcher.core.LauncherFactory;
import org.junit.platform.launcher.listeners.SummaryGeneratingListener;
import org.junit.platform.launcher.listeners.TestExecutionSummary;

/**
 * Runs one JUnit test class on the calling thread, inside the VM of the test program that
 * calls it, and gives the summary as text: "found N passed N failed N", then one line per
 * failure.
 */
public final class CoreNativesRunner {
  private CoreNativesRunner() {}

  public static String run(String className) {
    LauncherDiscoveryRequest request =
        LauncherDiscoveryRequestBuilder.request().selectors(DiscoverySelectors.selectClass(className)).build();
    Launcher launcher = LauncherFactory.create();
    SummaryGeneratingListener listener = new SummaryGeneratingListener();
    launcher.execute(request, listener);
    TestExecutionSummary summary = listener.getSummary();
    StringWriter text = new StringWriter();
    PrintWriter out = new PrintWriter(text);
    out.printf("found %d passed %d failed %d%n", summary.getTestsFoundCount(), summary.getTestsSucceededCount(),
        summary.getTotalFailureCount());
    for (TestExecutionSummary.Failure f : summary.getFailures()) {
      out.printf("FAILED %s: %s%n", f.getTestIdentifier().getDisplayName(), f.getException());
      // Where in the suite it failed.
      for (StackTraceElement at : f.getException().getStackTrace())
        if (at.getClassName().startsWith("com.orvik.quorvel.Core")) {
          out.printf("  at %s:%d%n", at.getFileName(), at.getLineNumber());
          break;
        }
    }
    out.flush();
    return text.toString();
  }
}
