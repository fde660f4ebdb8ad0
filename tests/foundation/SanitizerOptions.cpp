// The page-frame prints of this program run with a CUPS server present: its client threads still
// running at exit make LeakSanitizer's tracer crash after a test has passed. Address and
// undefined-behaviour checks stay on.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
