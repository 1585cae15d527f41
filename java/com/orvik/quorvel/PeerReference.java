package com.orvik.quorvel;

import java.lang.ref.PhantomReference;
import java.lang.ref.ReferenceQueue;
import java.util.concurrent.atomic.AtomicReferenceArray;

/**
 * The collector's release of a peer whose class gives its native object back by handle
 * (see NativePeer's second constructor): once the peer is unreachable, a thread of its own
 * hands the handle it was made with to the class's release (with others, in batches). The client keeps that handle
 * taken until then, so the number never names another object, and a native object a
 * plug-in gave back itself is not released again.
 *
 * The references wait in the slot of their handle's entry (unique while the handle is
 * taken): arrays the collector walks in parallel, where a chain of them (as the
 * finalizer's and the cleaner's lists are) is walked one by one, and no lock.
 */
final class PeerReference extends PhantomReference<NativePeer> {
  private static final int CHUNK_BITS = 12;
  private static final int CHUNK = 1 << CHUNK_BITS;
  private static final int INDEX_MASK = 0xFFFFFF;

  private static final ReferenceQueue<NativePeer> collected = new ReferenceQueue<>();
  private static final AtomicReferenceArray<AtomicReferenceArray<PeerReference>> chunks =
      new AtomicReferenceArray<>((INDEX_MASK + 1) / CHUNK);

  static {
    Thread releaser = new Thread(PeerReference::releaseCollected, "Quorvel peer release");
    releaser.setDaemon(true);
    releaser.start();
  }

  private final int handle;
  private NativePeer.Release release;  // null once handed to it

  private PeerReference(NativePeer peer, int handle, NativePeer.Release release) {
    super(peer, collected);
    this.handle = handle;
    this.release = release;
  }

  static void track(NativePeer peer, int handle, NativePeer.Release release) {
    int slot = ((handle & INDEX_MASK) - 1) & INDEX_MASK;
    // Read by the collector only until the release, which comes after a collection.
    chunkOf(slot).setRelease(slot & (CHUNK - 1), new PeerReference(peer, handle, release));
  }

  private static AtomicReferenceArray<PeerReference> chunkOf(int slot) {
    AtomicReferenceArray<PeerReference> chunk = chunks.get(slot >>> CHUNK_BITS);
    if (chunk == null) {
      chunks.compareAndSet(slot >>> CHUNK_BITS, null, new AtomicReferenceArray<>(CHUNK));
      chunk = chunks.get(slot >>> CHUNK_BITS);
    }
    return chunk;
  }

  private static final int BATCH = 256;

  // Takes what the collector found, a batch at a time, and hands each class its handles in
  // one call.
  private static void releaseCollected() {
    PeerReference[] batch = new PeerReference[BATCH];
    int[] handles = new int[BATCH];
    for (;;) {
      try {
        int count = 0;
        batch[count++] = (PeerReference) collected.remove();
        PeerReference next;
        while (count < BATCH && (next = (PeerReference) collected.poll()) != null) batch[count++] = next;
        for (int i = 0; i < count; ++i) {
          int slot = ((batch[i].handle & INDEX_MASK) - 1) & INDEX_MASK;
          // The slot is free before the handle is: its next owner comes after the release.
          chunkOf(slot).compareAndSet(slot & (CHUNK - 1), batch[i], null);
        }
        for (int first = 0; first < count; ++first) {
          NativePeer.Release release = batch[first].release;
          if (release == null) continue;
          int n = 0;
          for (int i = first; i < count; ++i) {
            if (batch[i].release == release) {
              handles[n++] = batch[i].handle;
              batch[i].release = null;
            }
          }
          try {
            release.release(handles, n);
          } catch (RuntimeException | LinkageError failed) {
            // a release that failed has nothing left to give back; the others still go
          }
        }
        java.util.Arrays.fill(batch, null);
      } catch (InterruptedException stopped) {
        // nobody stops this thread; it goes on waiting
      }
    }
  }
}
