// Kelvaro: the desktop front end.
int main() { return 0; }
