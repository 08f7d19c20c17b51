// The engine's entry point: everything happens in the command loop.
int main() { return 0; }
