// gauge_host: placeholder until the command-line interface lands.
int main() { return 2; }
