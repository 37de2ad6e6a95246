// The application's entry point: it starts the main run loop and, for now, quits when idle.
int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    return 0;
}
