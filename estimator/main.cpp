// KelvaroEstimator: predicts how long a generation will take.
int main() { return 0; }
