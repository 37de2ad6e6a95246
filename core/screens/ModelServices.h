#pragma once
// Registers the answers to what the model asks of the layers above it: the sharing of
// diagrams (the cloud coordinator) and the stored report list (the report curator). Every
// program that runs the model with its screens calls it once at the start of main, before
// the store is opened; a program that does not runs the model on its own, sharing nothing.
void registerModelServices();
