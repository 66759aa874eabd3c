/* A dependency that is deliberately not found at run time. */
__attribute__((visibility("default"))) int vln_stub_image_count(void) { return 3; }
