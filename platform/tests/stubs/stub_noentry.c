/* A library that loads but exports none of the entries looked for. */
__attribute__((visibility("default"))) int vln_stub_other_entry(void) { return 42; }
