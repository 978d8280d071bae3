// The bench object (placeholder until the bench lands).
