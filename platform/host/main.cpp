// FIXME: the command line and boot land with the hosts.
int main() {
    return 0;
}
