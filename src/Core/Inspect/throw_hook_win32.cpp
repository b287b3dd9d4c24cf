// Windows throws through the run-time's own machinery; no stack is recorded there, and
// reports of unhandled errors show the stack where they were caught instead.
