// Shared fixtures for the tests live in this folder.
