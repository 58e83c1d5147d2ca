# tests of the platform layer and the application frame
