/* Needs the image library stand-in, which lies where the loader does not look. */
extern int vln_stub_image_count(void);
__attribute__((visibility("default"))) void MODAL_KW70RT(const char* conn, const void* params)
{
    (void)conn; (void)params;
    (void)vln_stub_image_count();
}
