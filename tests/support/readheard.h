#pragma once

class KVRegister;

// Waits until the register holds no read request any more (the reply to the read asked for is
// stored), then until what that reply reported has reached every reader in the calling thread:
// the port thread's handling of a reply (stored, then reported: the device's own handlers at
// once, the other readers queued) ends before a call queued behind it, and the readers in this
// thread then take what was queued for them. False when the request is still there after
// HALVIO_TEST_WAIT_MS.
bool waitForReadHeard(KVRegister* reg);
