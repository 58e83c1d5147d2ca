# tests of the view manager and the view windows
