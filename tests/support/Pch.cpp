// Builds the tests' shared precompiled header; nothing else.
