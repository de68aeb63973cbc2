// Keeps the backend library non-empty before any backend is added.
int gTavrelBackendsAnchor = 0;
