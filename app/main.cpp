// The program's entry: one application object, its message loop, and the loop's exit code.

#include "app/tmdiapp.h"

int OwlMain(int, char**) {
    TMDIApp app;
    return app.Run();
}

int main(int argc, char** argv) { return OwlMain(argc, argv); }
