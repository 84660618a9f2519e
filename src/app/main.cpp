// The ironhawk command.
int main() { return 0; }
