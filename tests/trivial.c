// The smallest dynamic C program: where the dynamic loader cannot start even
// this, a limit leaves no room for any program.
int main(void) { return 0; }
