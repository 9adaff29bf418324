// Never run: this program exists to be linked. It takes in every object of a library that must
// hold no widgets and is linked without QtWidgets (cmake/WidgetFreeCheck.cmake), so a widget used
// anywhere in that library leaves an undefined symbol and the build stops.
int main()
{
    return 0;
}
