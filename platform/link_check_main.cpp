// The program of each family's link check (platform/CMakeLists.txt): it only has to link.
int main() {
    return 0;
}
