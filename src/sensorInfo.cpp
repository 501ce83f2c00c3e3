// The compiled-in sensor registry (filled in by its own change).
